#!/usr/bin/env bash
# Installs the Debian packages the project needs (skipped when present) and configures a build.
# Usage: tools/setup.sh BUILD_DIR [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libgles-dev libbullet-dev librecast-dev libopenal-dev libsndfile1-dev
  nlohmann-json3-dev libcpp-httplib-dev libglm-dev libstb-dev libtinygltf-dev libtweeny-dev
  fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

build_dir="$1"
shift
cmake -S . -B "$build_dir" "$@" >/dev/null
