#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent:
# apt-get runs only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config lld
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libssl-dev libsqlite3-dev sqlite3
  libxml2-utils python3 iproute2 procps socat
  # The locale sources from which tests generate a user locale (localedef); the zone database
  # whose names the server tells the appliance.
  locales tzdata
  # The fuzz targets: clang with libFuzzer and its sanitizer runtimes.
  clang libclang-rt-dev
  # The layout check of the C++ files.
  clang-format
  # The N6 link: websocket client over asio, JSON, and the N6 test server in Python.
  libwebsocketpp-dev libasio-dev libjsoncpp-dev python3-websockets
  # QueltoSDK: its event loop and JSON, and the openssl and xxd programs its stream tests run.
  libevent-dev libyajl-dev openssl xxd
  # QueltoSDK's DNS-SD browsing (dns_sd.h, the library it loads at run time) and the test rig's
  # private dbus and avahi daemons with the publisher.
  libavahi-compat-libdnssd-dev avahi-daemon avahi-utils dbus
  # RaveloConsole: Qt 6 Widgets, the dialog font, PNG decoding, the whole-program run
  # under a virtual X server with clicks and keys from xdotool, and the picture fixtures of the tests.
  qt6-base-dev fonts-dejavu-core libpng-dev libjpeg-dev xvfb xauth xdotool imagemagick
  # The result screens' web pages: the embedded browser.
  qt6-webengine-dev
  # The passing beep on the default audio output.
  qt6-multimedia-dev
  # The list print-outs' PDF pages, read back by the tests (pdfinfo, pdftotext, pdftoppm).
  poppler-utils
  # The print engine: metric-compatible faces for the templates' Arial, Courier New and Times New
  # Roman.
  fonts-liberation2
  # RaveloServer's tray on a desktop: a tray host (trayer), the window tree (x11-utils), and a
  # private message bus for the standby block.
  trayer x11-utils dbus python3-dbus python3-gi
  # The app feed: its protobuf schema compiled for C++, and the Python reader of the tests.
  libprotobuf-dev protobuf-compiler python3-protobuf
  # The data folder's backup archives (7za).
  p7zip-full
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
