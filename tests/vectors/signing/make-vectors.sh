#!/usr/bin/env bash
# Computes the expected signing key, signature and authorization value of each
# vector with openssl, independently of the code under test. A vector folder
# holds: access-key-id, secret-access-key, timestamp, expiration-seconds,
# signed-headers, canonical-request (written by hand, no final line feed) and,
# for requests as the application sends them, host and path.
# Run from this folder: ./make-vectors.sh
set -euo pipefail
hmac() { openssl dgst -sha256 -hmac "$1" | sed 's/^.*= //'; }
for dir in */; do
  dir=${dir%/}
  id=$(cat "$dir/access-key-id"); secret=$(cat "$dir/secret-access-key")
  ts=$(cat "$dir/timestamp"); exp=$(cat "$dir/expiration-seconds"); headers=$(cat "$dir/signed-headers")
  prefix="bce-auth-v1/$id/$ts/$exp"
  key=$(printf '%s' "$prefix" | hmac "$secret")
  sig=$(hmac "$key" < "$dir/canonical-request")
  printf '%s' "$key" > "$dir/signing-key"
  printf '%s' "$sig" > "$dir/signature"
  printf '%s' "$prefix/$headers/$sig" > "$dir/authorization"
  cat > "$dir/command" <<CMD
key=\$(printf '%s' '$prefix' | openssl dgst -sha256 -hmac '$secret' | sed 's/^.*= //')
sig=\$(openssl dgst -sha256 -hmac "\$key" < canonical-request | sed 's/^.*= //')
CMD
done
