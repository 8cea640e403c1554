/*
 * Starts the server through ServerMain; a desktop build also passes the tray's opener.
 */
#include "server/Server.h"
#ifdef RAVELO_SERVER_DESKTOP
#include "server/desktop/DesktopTray.h"
#endif

int main(int argc, char** argv)
{
#ifdef RAVELO_SERVER_DESKTOP
    return ravelo::ServerMain(argc, argv, &ravelo::CDesktopTray::Open);
#else
    return ravelo::ServerMain(argc, argv);
#endif
}
