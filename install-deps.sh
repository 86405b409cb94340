#!/usr/bin/env bash
# Installs the Debian packages listed in packages.txt.
set -euo pipefail
cd "$(dirname "$0")"
pkgs=$(grep -v '^#' packages.txt | grep -v '^$' | tr '\n' ' ')
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq $pkgs
