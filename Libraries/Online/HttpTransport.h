#pragma once
// The process's one HTTP transport: a QNetworkAccessManager with one in-memory cookie jar, made on
// first use on the GUI thread and kept for the life of the application, and the TLS settings of
// every transfer: the system's CAs plus the CA file of the installation (OnlineSettings.h).
// Certificate verification is never switched off.

#include <QSslConfiguration>

class QNetworkAccessManager;

namespace ravelo {

QNetworkAccessManager& HttpTransport();
QSslConfiguration HttpSslConfiguration();

}  // namespace ravelo
