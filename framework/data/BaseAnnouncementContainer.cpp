/*
 * Empties the pointer lists before the map deletes what they point to.
 */
#include "framework/data/BaseAnnouncementContainer.h"

namespace ravelo {

CBaseAnnouncementContainer::~CBaseAnnouncementContainer()
{
    m_changed.Clear();
    m_deleted.Clear();
    m_announcements.RemoveAll();
}

}  // namespace ravelo
