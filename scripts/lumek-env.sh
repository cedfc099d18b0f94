# Shared by the scripts: the packages and the build. Source it; it sets LUMEK_ROOT and
# LUMEK_BUILD_DIR, and makes the Wine test rig (the package winelab/: displays, prefixes, the
# session that scripts/test runs ctest in) importable for LUMEK_PYTHON.

LUMEK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
LUMEK_BUILD_DIR=${LUMEK_BUILD_DIR:-$LUMEK_ROOT/build}
export LUMEK_ROOT LUMEK_BUILD_DIR
export PYTHONPATH=$LUMEK_ROOT${PYTHONPATH:+:$PYTHONPATH}
# Debian's own Python, where python3-pefile installs (another python3 may come first in PATH).
LUMEK_PYTHON=/usr/bin/python3

LUMEK_PACKAGES=(cmake make python3 python3-pefile googletest
  g++-mingw-w64-i686 mingw-w64-i686-dev binutils-mingw-w64-i686
  g++-mingw-w64-x86-64 mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
  wine wine32:i386 wine64 xvfb xauth xdotool imagemagick icoutils osslsigncode openssl)

lumek_install_packages() {
  local missing=()
  local p
  for p in "${LUMEK_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

lumek_build() {
  cmake -S "$LUMEK_ROOT" -B "$LUMEK_BUILD_DIR" \
    -DCMAKE_TOOLCHAIN_FILE="$LUMEK_ROOT/cmake/i686-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$LUMEK_BUILD_DIR" -j "$(nproc)"
}
