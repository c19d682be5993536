#!/usr/bin/env bash
# Installs every system package the build, the tests and the benchmarks need.
# Only what is missing is installed; a machine that has everything is left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang-format clang libclang-rt-14-dev python3
  clazy clang-tidy-22
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libsqlite3-dev sqlite3 libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libhunspell-dev hunspell-en-us
  poppler-utils xvfb xauth fonts-dejavu-core fonts-liberation2
  locales
)

# Locales the tests run under besides the default one: numbers and letter case must not follow
# the desktop's language.
locales=(de_DE.UTF-8 tr_TR.UTF-8)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# "de_DE.UTF-8" is listed by `locale -a` as "de_DE.utf8".
generate=()
for l in "${locales[@]}"; do
  short="${l%.UTF-8}.utf8"
  if ! locale -a 2>/dev/null | grep -qx "$short"; then
    generate+=("$l")
  fi
done
if [ ${#generate[@]} -gt 0 ]; then
  echo "Generating locales: ${generate[*]}"
  for l in "${generate[@]}"; do
    if grep -q "^# *$l UTF-8" /etc/locale.gen; then
      $SUDO sed -i "s/^# *\($l UTF-8\)/\1/" /etc/locale.gen
    elif ! grep -q "^$l UTF-8" /etc/locale.gen; then
      echo "$l UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
  done
  $SUDO locale-gen
fi
