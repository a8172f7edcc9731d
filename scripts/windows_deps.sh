#!/usr/bin/env bash
# The static Windows libraries Quorvane links, cross-built with MinGW-w64 from Debian's source
# packages into a prefix outside the source tree, so that each is built once per machine:
#
#   $QUORVANE_WINDOWS_PREFIX (default ~/.cache/quorvane-windows)
#     include/ lib/ lib/pkgconfig/ lib/cmake/   libdeflate, pugixml, libzip, libxlsxwriter, GoogleTest
#     qt6/                                       qtbase: Core, Gui, Widgets, Test, the windows platform
#                                                plugin and the Vista style
#     src/                                       downloaded source packages, build folders
#     stamps/                                    one file per library built
#
# zlib is Debian's libz-mingw-w64-dev. Delete a stamp to build that library again.
#
#   bash scripts/windows_deps.sh        installs the host packages, then builds what is missing
#
# Sourced (by scripts/windows), it only defines windows_prefix, windows_toolchain and the functions;
# windows_deps_build does what running it does.
set -euo pipefail

windows_repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
windows_toolchain="$windows_repo_root/cmake/mingw-w64-x86_64.cmake"
windows_prefix=${QUORVANE_WINDOWS_PREFIX:-$HOME/.cache/quorvane-windows}
export QUORVANE_WINDOWS_PREFIX="$windows_prefix"
windows_triplet=x86_64-w64-mingw32
windows_jobs=2

windows_host_packages=(
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine nsis xvfb locales
  dpkg-dev cmake ninja-build make perl python3 pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n imagemagick python3-markdown
)

windows_sudo() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

# apt-get as root, waiting while another apt or dpkg holds its locks instead of failing.
windows_apt_get() {
  local errors
  errors=$(mktemp)
  local attempt
  for attempt in $(seq 1 180); do
    if windows_sudo env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout=60 "$@" 2>"$errors"; then
      cat "$errors" >&2
      rm -f "$errors"
      return 0
    fi
    cat "$errors" >&2
    if ! grep -q -i "could not get lock\|unable to acquire\|unable to lock" "$errors"; then
      rm -f "$errors"
      return 1
    fi
    echo "apt is busy (attempt $attempt); waiting" >&2
    sleep 10
  done
  rm -f "$errors"
  return 1
}

# apt-get source needs deb-src entries; they mirror the deb stanzas of debian.sources.
windows_add_source_entries() {
  local binary=/etc/apt/sources.list.d/debian.sources
  local twin=/etc/apt/sources.list.d/debian-src.sources
  local wanted
  wanted=$(sed -E 's/^Types:.*/Types: deb-src/' "$binary")
  if [ -f "$twin" ] && [ "$(cat "$twin")" = "$wanted" ]; then
    return 1
  fi
  printf '%s\n' "$wanted" | windows_sudo tee "$twin" >/dev/null
}

# The packages among the arguments that are not installed, one a line.
windows_missing_packages() {
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      echo "$package"
    fi
  done
}

windows_install_host_packages() {
  local update=0
  if windows_add_source_entries; then
    update=1
  fi
  if ! compgen -G "/var/lib/apt/lists/*_source_Sources*" >/dev/null; then
    update=1
  fi
  local missing
  mapfile -t missing < <(windows_missing_packages "${windows_host_packages[@]}")
  if [ ${#missing[@]} -gt 0 ]; then
    update=1
  fi
  if [ $update -eq 1 ]; then
    windows_apt_get update -qq
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    windows_apt_get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  # Wine shows the window's Chinese texts in code page 936 only with this locale.
  if ! locale -a 2>/dev/null | grep -q -i '^zh_CN\.utf-\?8$'; then
    windows_sudo sed -i -E 's/^# *(zh_CN\.UTF-8 UTF-8)/\1/' /etc/locale.gen
    windows_sudo locale-gen
  fi
}

# windows_unpack PACKAGE: prints the folder $windows_prefix/src/PACKAGE holding Debian's source
# package, patches applied, unpacked afresh.
windows_unpack() {
  local package=$1
  local downloads="$windows_prefix/src/downloads"
  mkdir -p "$downloads"
  (cd "$downloads" && apt-get source --download-only -qq "$package" >&2)
  local description
  description=$(ls "$downloads/${package}"_*.dsc | sort -V | tail -n 1)
  # Unpacked beside its tarballs, dpkg-source does not copy them.
  rm -rf "$downloads/$package" "$windows_prefix/src/$package"
  dpkg-source --no-check -x "$description" "$downloads/$package" >&2
  mv "$downloads/$package" "$windows_prefix/src/$package"
  echo "$windows_prefix/src/$package"
}

# windows_cmake_install NAME SOURCE [CMAKE ARGUMENTS...]: configures, builds and installs into the
# prefix as static libraries, in a fresh build folder.
windows_cmake_install() {
  local name=$1 source=$2
  shift 2
  local build="$windows_prefix/src/$name-build"
  rm -rf "$build"
  cmake -S "$source" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" \
    -DQUORVANE_WINDOWS_PREFIX="$windows_prefix" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$windows_prefix" \
    -DCMAKE_INSTALL_LIBDIR=lib \
    -DBUILD_SHARED_LIBS=OFF \
    "$@"
  cmake --build "$build" -j "$windows_jobs"
  cmake --install "$build"
  rm -rf "$build"
}

# A static library has no DLL to bring its own dependencies along: what a .pc file keeps in
# Libs.private and Requires.private goes into Libs and Requires, which pkg_check_modules reads.
windows_pc_make_static() {
  local file=$1
  python3 - "$file" <<'EOF'
import re, sys
path = sys.argv[1]
lines = open(path).read().splitlines()
fields = {}
for line in lines:
    match = re.match(r'^(Libs|Libs\.private|Requires|Requires\.private):\s*(.*)$', line)
    if match:
        fields[match.group(1)] = match.group(2).strip()
out = []
for line in lines:
    match = re.match(r'^(Libs|Requires)(\.private)?:', line)
    if not match:
        out.append(line)
    elif not match.group(2):
        joined = ' '.join(v for v in (fields.get(match.group(1)), fields.get(match.group(1) + '.private')) if v)
        out.append(f'{match.group(1)}: {joined}')
for key in ('Libs', 'Requires'):
    if key not in fields and fields.get(key + '.private'):
        out.append(f'{key}: {fields[key + ".private"]}')
open(path, 'w').write('\n'.join(out) + '\n')
EOF
}

windows_build_libdeflate() {
  local source
  source=$(windows_unpack libdeflate)
  make -C "$source" -j "$windows_jobs" \
    CC="$windows_triplet-gcc-posix" AR="$windows_triplet-ar" libdeflatestatic.lib
  install -D -m 644 "$source/libdeflatestatic.lib" "$windows_prefix/lib/libdeflate.a"
  install -D -m 644 "$source/libdeflate.h" "$windows_prefix/include/libdeflate.h"
  local version
  version=$(sed -n -E 's/^#define LIBDEFLATE_VERSION_STRING[[:space:]]+"(.*)"/\1/p' "$source/libdeflate.h")
  mkdir -p "$windows_prefix/lib/pkgconfig"
  sed -e "s|@PREFIX@|$windows_prefix|" -e "s|@LIBDIR@|$windows_prefix/lib|" \
    -e "s|@INCDIR@|$windows_prefix/include|" -e "s|@VERSION@|$version|" \
    "$source/libdeflate.pc.in" >"$windows_prefix/lib/pkgconfig/libdeflate.pc"
  rm -rf "$source"
}

windows_build_pugixml() {
  local source
  source=$(windows_unpack pugixml)
  windows_cmake_install pugixml "$source" -DPUGIXML_BUILD_TESTS=OFF
  rm -rf "$source"
}

windows_build_libzip() {
  local source
  source=$(windows_unpack libzip)
  windows_cmake_install libzip "$source" \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=ON \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  windows_pc_make_static "$windows_prefix/lib/pkgconfig/libzip.pc"
  rm -rf "$source"
}

windows_build_xlsxwriter() {
  local source
  source=$(windows_unpack libxlsxwriter)
  # Built with MinGW, this version hides _WIN32 from its file opening, so that it passes UTF-8
  # paths to the ANSI fopen; as with MSVC it is to widen them and open the zip file through
  # minizip's Win32 functions.
  perl -0pi -e 's/#ifdef __MINGW32__\n#undef _WIN32\n#endif\n//g' \
    "$source/src/packager.c" "$source/src/utility.c"
  perl -0pi -e 's/if\(MSVC\)(\s*list\(APPEND LXW_SOURCES third_party\/minizip\/iowin32\.c\))/if(WIN32)$1/' \
    "$source/CMakeLists.txt"
  if grep -q -s "__MINGW32__" "$source/src/packager.c" "$source/src/utility.c" \
      || ! grep -q -s "if(WIN32)" "$source/CMakeLists.txt"; then
    echo "libxlsxwriter: the MinGW file opening could not be changed" >&2
    return 1
  fi
  windows_cmake_install libxlsxwriter "$source" \
    -DUSE_SYSTEM_MINIZIP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
  windows_pc_make_static "$windows_prefix/lib/pkgconfig/xlsxwriter.pc"
  rm -rf "$source"
}

windows_build_googletest() {
  windows_cmake_install googletest /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
}

windows_build_qtbase() {
  local source="$windows_prefix/src/qt6-base"
  local build="$windows_prefix/src/qtbase-build"
  local arguments=(
    -prefix "$windows_prefix/qt6"
    -release -static -static-runtime
    -xplatform win32-g++
    -nomake examples -nomake tests
    -no-opengl -no-dbus -no-icu -no-glib -no-fontconfig -no-pkg-config -no-openssl
    -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -qt-doubleconversion
    -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-concurrent
    -no-feature-xml -no-feature-vulkan
    # Leaves out the Direct2D platform plugin, which compiles the windows one again. Direct2D
    # itself stays: in this version, Gui's DirectWrite fonts, which the windows plugin uses, come
    # only with it.
    -no-feature-direct2d1_1
    # Debian's source leaves out the Wintab header the windows platform plugin's tablet support
    # needs.
    -no-feature-tabletevent
    -qt-host-path /usr
    --
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain"
    -DQUORVANE_WINDOWS_PREFIX="$windows_prefix"
  )
  # An interrupted build goes on where it stopped, unless configured differently.
  if [ "$(cat "$build/quorvane-configure" 2>/dev/null)" != "${arguments[*]}" ]; then
    source=$(windows_unpack qt6-base)
    rm -rf "$build"
    mkdir -p "$build"
    (cd "$build" && "$source/configure" "${arguments[@]}")
    printf '%s' "${arguments[*]}" >"$build/quorvane-configure"
  fi
  cmake --build "$build" -j "$windows_jobs"
  rm -rf "$windows_prefix/qt6"
  cmake --install "$build"
  rm -rf "$build" "$source"
}

# windows_step NAME: runs windows_build_NAME unless its stamp says it was built, and says how
# long it took.
windows_step() {
  local name=$1
  local stamp="$windows_prefix/stamps/$name"
  if [ -f "$stamp" ]; then
    echo "== $name: already built ($(cat "$stamp"))"
    return
  fi
  echo "== $name: building"
  local started=$SECONDS
  "windows_build_$name"
  local took=$((SECONDS - started))
  mkdir -p "$windows_prefix/stamps"
  echo "built $(date -u +%Y-%m-%dT%H:%MZ) in $took s" >"$stamp"
  echo "== $name: built in $took s"
}

windows_deps_build() {
  local started=$SECONDS
  windows_install_host_packages
  echo "== host packages: $((SECONDS - started)) s"
  windows_step libdeflate
  windows_step pugixml
  windows_step libzip
  windows_step xlsxwriter
  windows_step googletest
  windows_step qtbase
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  windows_deps_build
fi
