#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine, and nothing that is already there.
# Idempotent and non-interactive; run as root. A run with everything present takes a second or two.
set -euo pipefail

need=()
want_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed" || need+=("$1"); }

for p in cmake ninja-build ccache g++-mingw-w64-x86-64-posix wine64 fonts-wine xvfb xdotool imagemagick \
         fonts-wqy-microhei locales googletest libgcrypt-mingw-w64-dev libz-mingw-w64-dev \
         clang lld libclang-rt-14-dev libbenchmark-dev pkg-config libfreexl-dev tzdata python3 \
         python3-clang-14 libclang1-14; do
  want_pkg "$p"
done

if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "setup: missing packages (${need[*]}) and not root: install them or run as root" >&2
    exit 1
  fi
  echo "setup: installing ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # The package lists may be stale or absent on a fresh machine.
  apt-get update -q >/dev/null
  apt-get install -y -q --no-install-recommends "${need[@]}" >/dev/null
fi

# The cross compiler reaches LLD (much faster links; cmake/KrHelpers.cmake) only under its own ld's name with
# ".lld" appended, beside that ld.
mingw_ld=/usr/bin/x86_64-w64-mingw32-ld
if [ ! -e "$mingw_ld.lld" ] && [ -x /usr/bin/ld.lld ] && [ "$(id -u)" = 0 ]; then
  ln -s /usr/bin/ld.lld "$mingw_ld.lld"
fi

# The Chinese locale gives Wine its ANSI code page 936.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  echo "setup: generating zh_CN.UTF-8"
  if [ -f /etc/locale.gen ]; then
    sed -i 's/^# *\(zh_CN\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' >> /etc/locale.gen
  fi
  locale-gen >/dev/null
fi
# The libraries the host build's tests read through pkg-config: one missing would drop its tests, so setup fails.
for lib in freexl; do
  if ! pkg-config --exists "$lib"; then
    echo "setup: the library $lib is not found by pkg-config after the install (its -dev package)" >&2
    exit 1
  fi
done
exit 0
