#!/usr/bin/env bash
# Runs a test program in a Wine whose services have the same NBRL_SERVER, NBRL_DATA_DIR and
# NBRL_TEST_TRUSTED_ACCOUNT as it.
#
# A service inherits nothing from whoever starts it, and Wine reads the environment of its services
# only when it boots. So the port is chosen here, Wine starts again, and the test then listens there.
set -euo pipefail

root=$(realpath "$(dirname "$0")/../../..")
# shellcheck source=/dev/null
source "$root/scripts/common.sh" && source "$root/scripts/wine.sh"

# Below the ports that the system hands out by itself.
until port=$((20000 + RANDOM % 10000)) && ! (: <"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do :; done
# Wine gives every file to its one user, whose identifier never changes. The test build of the
# service trusts that account; the rights that install reads are otherwise those of the files' modes.
declare -A variables=([NBRL_SERVER]=http://127.0.0.1:$port [NBRL_DATA_DIR]='C:\Essais\Nimbrale Serveur'
  [NBRL_TEST_TRUSTED_ACCOUNT]=S-1-5-21-0-0-0-1000)

key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
for name in "${!variables[@]}"; do
  wine reg add "$key" /v "$name" /d "${variables[$name]}" /f >/dev/null
done
start_wine >/dev/null 2>&1
for name in "${!variables[@]}"; do
  wine reg delete "$key" /v "$name" /f >/dev/null
  export "$name=${variables[$name]}"
done
exec "$@"
