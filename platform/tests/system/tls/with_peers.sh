#!/usr/bin/env bash
# Runs a command beside the TLS servers of tls_test.cpp, whose keys last for this run only.
# The command finds each server's port in NIMBRALE_TLS_<NAME>.
set -euo pipefail

folder=$(mktemp -d)
peers=()
trap 'kill "${peers[@]}" 2>/dev/null || true; rm -rf "$folder"' EXIT

# certify NAME COMMON_NAME OPTION...
certify() {
  openssl req -x509 -newkey rsa:2048 -noenc -days 2 -subj "/CN=$2" \
    -keyout "$folder/$1.key" -out "$folder/$1.pem" "${@:3}" 2>"$folder/log" && return
  cat "$folder/log" >&2
  exit 1
}

# start_peer NAME AUTHORITY HOST OPTION...
start_peer() {
  local name=$1 authority=$folder/$2 host=$3 output line=
  certify "$name" "$host" -CA "$authority.pem" -CAkey "$authority.key" \
    -addext "subjectAltName=DNS:$host" -addext basicConstraints=CA:FALSE \
    -addext extendedKeyUsage=serverAuth
  # The time limit ends a server whose test was killed too abruptly for the trap.
  exec {output}< <(exec timeout 900 openssl s_server -www -accept 127.0.0.1:0 \
    -key "$folder/$name.key" -cert "$folder/$name.pem" "${@:4}" </dev/null 2>/dev/null)
  peers+=($!)
  until [[ $line == ACCEPT* ]]; do read -r line <&"$output"; done
  export "NIMBRALE_TLS_$name=${line##*:}"
}

certify known "Known test authority"
certify unknown "Unknown test authority"
start_peer TRUSTED known localhost
start_peer ASKS_FOR_CLIENT_CERTIFICATE known localhost -verify 1
start_peer UNTRUSTED unknown localhost
start_peer WRONG_NAME known other.example
start_peer OLD_PROTOCOL known localhost -tls1_1 -cipher DEFAULT:@SECLEVEL=0

# Linux trusts the file. On Windows, the test program puts the text in the system's store.
NIMBRALE_TLS_AUTHORITY=$(<"$folder/known.pem")
export NIMBRALE_TLS_AUTHORITY SSL_CERT_FILE=$folder/known.pem
"$@"
