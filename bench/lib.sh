# Shared by the scripts in bench/ (sourced, not run). It builds orvex and the benchmark
# server, makes a throw-away CA and server certificate, starts the server on a free port,
# and gives orvex a fresh HOME whose configuration points at it.
#
# Every script takes the build directory as its first argument (default build-bench,
# configured as RelWithDebInfo on first use), and leaves nothing behind.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Each script sets the trust it measures; none may come from the caller's environment.
unset SSL_CERT_FILE SSL_CERT_DIR CURL_CA_BUNDLE

bench_dir=${1:-build-bench}
bench_tmp=$(mktemp -d)
bench_pids=()
bench_key=bench-0123456789abcdef

bench_cleanup() {
    local pid
    for pid in "${bench_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$bench_tmp"
}
trap bench_cleanup EXIT

# Configures (once) and builds the program and the server.
bench_build() {
    if [ ! -f "$bench_dir/build.ninja" ]; then
        scripts/install-deps build bench
        cmake -S . -B "$bench_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    fi
    ninja -C "$bench_dir" orvex orvex-bench-server >/dev/null
    orvex=$PWD/$bench_dir/orvex
    bench_server=$PWD/$bench_dir/bench/orvex-bench-server
}

# A CA and a server certificate for 127.0.0.1 and localhost (EC P-256), and the trust
# set-ups the scripts compare:
#   $ca_file       the test CA alone, one PEM file
#   $store_file    Debian's CA bundle followed by the test CA (for curl --cacert)
#   $store_dir     the same certificates one per file, hashed by openssl rehash (SSL_CERT_DIR)
bench_pki() {
    local d=$bench_tmp/pki
    mkdir -p "$d"
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 \
        -subj "/CN=orvex bench CA" -keyout "$d/ca-key.pem" -out "$d/ca.pem" \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
        2>/dev/null
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=127.0.0.1" \
        -keyout "$d/server-key.pem" -out "$d/server.csr" 2>/dev/null
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' \
        >"$d/server.ext"
    openssl x509 -req -in "$d/server.csr" -CA "$d/ca.pem" -CAkey "$d/ca-key.pem" -CAcreateserial \
        -days 2 -extfile "$d/server.ext" -out "$d/server.pem" 2>/dev/null
    ca_file=$d/ca.pem
    server_cert=$d/server.pem
    server_key=$d/server-key.pem
    store_file=$d/store.pem
    store_dir=$d/store
    cat /etc/ssl/certs/ca-certificates.crt "$ca_file" >"$store_file"
    mkdir -p "$store_dir"
    awk -v dir="$store_dir" '
        /-----BEGIN CERTIFICATE-----/ { n++; file = sprintf("%s/cert%04d.pem", dir, n) }
        file != "" { print > file }
        /-----END CERTIFICATE-----/ { close(file); file = "" }
    ' "$store_file"
    openssl rehash "$store_dir"
    store_count=$(grep -c -- '-----BEGIN CERTIFICATE-----' "$store_file")
}

# Starts the server with the given arguments (--vms N, --results K, ...); sets $url.
bench_serve() {
    local portfile=$bench_tmp/port.$RANDOM
    "$bench_server" --cert "$server_cert" --key "$server_key" "$@" >"$portfile" &
    bench_pids+=($!)
    local i
    for i in $(seq 1 600); do
        [ -s "$portfile" ] && break
        sleep 0.05
    done
    url=https://127.0.0.1:$(head -n 1 "$portfile")
}

# A fresh HOME for orvex whose configuration names the server and the key.
bench_home() {
    export HOME=$bench_tmp/home.$RANDOM
    mkdir -p "$HOME/.orvex"
    chmod 700 "$HOME/.orvex"
    printf 'server_url: %s\napi_key: %s\n' "$url" "$bench_key" >"$HOME/.orvex/config.yaml"
    chmod 600 "$HOME/.orvex/config.yaml"
}

# Runs hyperfine (no shell) over the commands given as "-n name command" pairs, in
# $BENCH_ROUNDS rounds of $BENCH_RUNS runs each, into $bench_tmp/<label>.*.json. The machine
# is shared: a burst of load during one command's turn would skew a single run of each,
# so the commands take turns several times and each one's times are pooled.
bench_hyperfine() {
    local label=$1
    shift
    local round
    for round in $(seq 1 "${BENCH_ROUNDS:-5}"); do
        hyperfine -N --warmup 5 --runs "${BENCH_RUNS:-30}" --export-json "$bench_tmp/$label.$round.json" \
            "$@" >/dev/null 2>&1
    done
}

# Pools the rounds of bench_hyperfine <label> into one JSON array of {command, median}
# (seconds), in the order of the commands.
bench_pooled() {
    jq -s '
        def median: sort | if length % 2 == 1 then .[(length - 1) / 2]
                           else (.[length / 2 - 1] + .[length / 2]) / 2 end;
        [.[].results] as $rounds
        | [range(0; $rounds[0] | length) as $i
           | {command: $rounds[0][$i].command, median: ([$rounds[][$i].times[]] | median)}]
    ' "$bench_tmp/$1".*.json
}

# Prints each command's pooled median and its ratio to the first command's.
bench_medians() {
    bench_pooled "$1" | jq -r '
        .[0].median as $base
        | (["command", "median", "ratio"] | @tsv),
          (.[] | [.command, "\(.median * 100000 | round / 100)ms", "\(.median / $base * 100 | round / 100)x"] | @tsv)
    ' | column -t -s $'\t'
}

# One command's pooled median, in seconds.
bench_median_of() {
    bench_pooled "$1" | jq -r --arg name "$2" '.[] | select(.command == $name) | .median'
}

# The median of a command's peak resident set size in KiB (the "Maximum resident set
# size" of /usr/bin/time -v) over $1 runs, its output discarded.
bench_peak_rss() {
    local runs=$1
    shift
    local i
    for i in $(seq 1 "$runs"); do
        /usr/bin/time -v -o "$bench_tmp/rss" "$@" >/dev/null
        sed -n 's/^\tMaximum resident set size (kbytes): //p' "$bench_tmp/rss"
    done | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
