# Installs what building and testing need, when it is missing. Sourced by tools/run and tools/test.
LUMETTA_PACKAGES="build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools
  libqt6sql6-sqlite libqt6sql6-psql libgl1-mesa-dev libxkbcommon-dev libsqlite3-dev libzip-dev
  fonts-ipafont-mincho fonts-ipafont-gothic fonts-ipaexfont fonts-liberation fonts-dejavu-core
  poppler-utils clang-format ccache qt6-translations-l10n
  cups-daemon cups-client cups-filters printer-driver-cups-pdf ghostscript
  postgresql postgresql-client"

lumetta_install_deps() {
  local missing=()
  for p in $LUMETTA_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}" >&2
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
}

# lumetta_build TOP BUILD [CMAKE ARGUMENTS…]
lumetta_build() {
  local top="$1" build="$2"
  shift 2
  # The compiler cache is shared by every clone and build folder of this machine.
  export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$build" -j2
}
