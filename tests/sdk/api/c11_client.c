/* A plain C11 caller of QueltoSDK: includes the public header, links the library and calls it. */
#include <stdio.h>

#include "QueltoSDK.h"

int main(void)
{
    zev_sdk_redirect_to_stderr(NULL, true);
    zev_sdk_redirect_to_stderr(NULL, false);
    puts("QueltoSDK called from C");
    return 0;
}
