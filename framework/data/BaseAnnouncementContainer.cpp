#include "framework/data/BaseAnnouncementContainer.h"

namespace ravelo {

CBaseAnnouncementContainer::~CBaseAnnouncementContainer() { m_announcements.RemoveAll(); }

} // namespace ravelo
