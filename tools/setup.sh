#!/usr/bin/env bash
# Installs the Debian packages the build needs, and only when one is missing.
set -euo pipefail

# fonts-dejavu-core: the report templates lay out their pages in DejaVu Sans.
# ca-certificates: the web-service client verifies the federation's TLS certificate against them.
# libcurl4-openssl-dev: mail by SMTP with STARTTLS and AUTH comes from a well-kept library, not a
# protocol of our own.
# python3: the check of the catch blocks (tools/check_catches.py), run as a test.
# xvfb, openbox: the window tests run on a desktop of their own, an X server with a window manager
# (tools/on_desktop.sh); xdotool: the whole-program tests answer a question shown on the screen with
# a key from the X server, as a person does; x11-utils (xprop): a window test gives a window the
# frame a window manager would, late.
packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev qt6-serialport-dev qt6-translations-l10n
          libsqlite3-dev libgtest-dev libgmock-dev googletest libbenchmark-dev fonts-dejavu-core
          ca-certificates libcurl4-openssl-dev python3 xvfb openbox xdotool x11-utils)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installerer: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
