# Shared by the scripts: packages, the build, the Wine prefixes and the display.
# Source it; it sets LUMEK_ROOT and LUMEK_BUILD_DIR and the Wine environment.

LUMEK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
LUMEK_BUILD_DIR=${LUMEK_BUILD_DIR:-$LUMEK_ROOT/build}
export LUMEK_ROOT LUMEK_BUILD_DIR
export WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
# Keep Wine from offering to download Mono and Gecko into new prefixes.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

LUMEK_PACKAGES=(cmake make python3 googletest g++-mingw-w64-i686 mingw-w64-i686-dev
  binutils-mingw-w64-i686 wine wine32:i386 xvfb xauth xdotool imagemagick icoutils)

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

# A display of our own for Wine: a new Xvfb on a free number, ended when the calling script
# exits. A DISPLAY inherited from the caller is not used: the tests read its pixels and move
# its pointer.
lumek_start_display() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  LUMEK_XVFB_PID=$!
  local number
  read -r number <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$number"
  trap 'kill $LUMEK_XVFB_PID 2>/dev/null' EXIT
}

# A 32-bit prefix on a 1024x768 virtual desktop, where a crash ends the program instead of
# opening a dialog. Made once per build folder; scenarios copy it.
lumek_template_prefix() {
  local prefix=$LUMEK_BUILD_DIR/wine/template
  if [ ! -f "$prefix/.lumek-ready" ]; then
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    WINEPREFIX=$prefix wineboot -i >/dev/null 2>&1
    WINEPREFIX=$prefix wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    WINEPREFIX=$prefix wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f >/dev/null 2>&1
    WINEPREFIX=$prefix wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d 1024x768 /f >/dev/null 2>&1
    WINEPREFIX=$prefix wineserver -k
    WINEPREFIX=$prefix wineserver -w
    touch "$prefix/.lumek-ready"
  fi
  echo "$prefix"
}

# A fresh copy of the template prefix at the given folder.
lumek_fresh_prefix() {
  local template
  template=$(lumek_template_prefix)
  rm -rf "$1"
  cp -a "$template" "$1"
}
