#include "Libraries/ResultMonitor/ResultDesigner.h"

namespace ravelo {

CResultDesigner& ResultDesigner()
{
    static CResultDesigner designer;
    return designer;
}

}  // namespace ravelo
