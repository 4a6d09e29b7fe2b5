# Installs the Debian packages the build and the tests need, when any is missing. Source this file.

QZ_PACKAGES=(
  python3 cmake ninja-build g++ clang libclang-rt-14-dev googletest nlohmann-json3-dev
  g++-multilib qemu-user locales
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64
  wine wine64 fonts-wine xvfb xdotool x11-utils imagemagick msitools wixl
)
# The fleet summary's page is opened in a real browser, Debian's headless Chromium
# (scripts/fleet_e2e.sh).
QZ_PACKAGES+=(chromium)

qz_install_packages() {
  local missing=() package
  for package in "${QZ_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then return 0; fi
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=1200 install -y -q \
    "${missing[@]}"
}
