#include "server/Server.h"

int main(int argc, char** argv) { return ravelo::ServerMain(argc, argv); }
