#!/usr/bin/env bash
# Sets up, builds and runs every test: host unit tests, page logic tests and
# the end-to-end tests in the real window under Xvfb.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
cd "$root"
ctest --test-dir build --output-on-failure
