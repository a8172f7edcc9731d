# Shared by scripts/run and scripts/test: installs what is missing, then configures and builds.
# Sourced, not run.
set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir="$repo_root/build"

required_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libzip-dev libpugixml-dev libxlsxwriter-dev libdeflate-dev zlib1g-dev libexpat1-dev
  libgtest-dev libbenchmark-dev dpkg-dev
  fonts-arphic-uming fonts-noto-cjk
  libreoffice-writer-nogui poppler-utils locales qt6-translations-l10n clang-format
)

# The locales the window tests run under besides the default one.
test_locales=(zh_CN en_US)

# Generates the test locales where they are missing.
generate_test_locales() {
  local locale
  for locale in "${test_locales[@]}"; do
    if ! locale -a 2>/dev/null | grep -qix "$locale.utf8"; then
      $1 localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
    fi
  done
}

install_missing_packages() {
  local missing=()
  local package
  for package in "${required_packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  generate_test_locales "$sudo"
}

# configure_and_build [FOLDER [EXTRA CMAKE ARGUMENTS...] [-- TARGETS...]]: the default build
# goes to build/; without targets everything is built. A folder configured before is configured
# again only when arguments are given, so that they hold whichever script configured it first.
configure_and_build() {
  local folder=${1:-$build_dir}
  shift || true
  local cmake_arguments=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    cmake_arguments+=("$1")
    shift
  done
  shift || true
  local targets=()
  if [ $# -gt 0 ]; then
    targets=(--target "$@")
  fi
  local launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  if [ ! -f "$folder/build.ninja" ]; then
    cmake -S "$repo_root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      "${launcher[@]}" "${cmake_arguments[@]}"
  elif [ ${#cmake_arguments[@]} -gt 0 ]; then
    cmake -S "$repo_root" -B "$folder" "${cmake_arguments[@]}" >/dev/null
  fi
  cmake --build "$folder" "${targets[@]}"
}
