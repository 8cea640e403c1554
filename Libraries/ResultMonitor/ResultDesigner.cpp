#include "Libraries/ResultMonitor/ResultDesigner.h"

namespace ravelo {

SResultDesigner& ResultDesigner()
{
    static SResultDesigner designer;
    return designer;
}

}  // namespace ravelo
