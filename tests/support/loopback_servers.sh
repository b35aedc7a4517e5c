#!/usr/bin/env bash
# The Linux-side servers of the test programs of the Windows tree, which run under Wine
# and cannot start a Linux program themselves: nginx, and a TLS server whose
# certificate nobody trusts. CTest starts them before those tests and ends them after
# (a test fixture).
#
#   loopback_servers.sh start FOLDER ROOT  nginx serves ROOT on two free loopback ports,
#                                          one of them limited to 1 MiB/s per connection,
#                                          and writes "PORT RATED_PORT" to FOLDER/ports;
#                                          openssl s_server answers every TLS request with
#                                          a status page and writes its port to
#                                          FOLDER/tls_port
#   loopback_servers.sh stop FOLDER        ends both
#
# ROOT is the C: drive of the tree's Wine prefix, so that a file a test writes to
# C:\x\y.bin is served as /x/y.bin.
set -euo pipefail
command=$1 folder=$2

stop() {
  if [ -f "$folder/nginx.pid" ]; then
    kill "$(cat "$folder/nginx.pid")" 2>/dev/null || true
    for _ in $(seq 50); do
      [ -f "$folder/nginx.pid" ] || break
      sleep 0.1
    done
  fi
  if [ -f "$folder/tls.pid" ]; then
    kill "$(cat "$folder/tls.pid")" 2>/dev/null || true
    rm -f "$folder/tls.pid"
  fi
  rm -f "$folder/ports" "$folder/tls_port"
}

start_tls() {
  openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 \
    -keyout "$folder/tls.key" -out "$folder/tls.crt" >/dev/null 2>&1
  for _ in 1 2 3 4 5; do
    local port
    port=$(free_port)
    openssl s_server -quiet -www -accept "127.0.0.1:$port" -key "$folder/tls.key" -cert "$folder/tls.crt" \
      </dev/null >/dev/null 2>&1 &
    echo $! >"$folder/tls.pid"
    for _ in $(seq 100); do
      if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        echo "$port" >"$folder/tls_port"
        return 0
      fi
      kill -0 "$(cat "$folder/tls.pid")" 2>/dev/null || break
      sleep 0.05
    done
    kill "$(cat "$folder/tls.pid")" 2>/dev/null || true
  done
  echo "openssl s_server did not start" >&2
  return 1
}

free_port() {
  for _ in $(seq 50); do
    local port=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return
    fi
  done
  return 1
}

case $command in
  start)
    root=$3
    stop
    mkdir -p "$folder"
    for _ in 1 2 3 4 5; do
      port=$(free_port)
      rated=$(free_port)
      [ "$port" != "$rated" ] || continue
      cat >"$folder/nginx.conf" <<CONF
daemon on;
master_process off;
worker_processes 1;
pid $folder/nginx.pid;
error_log $folder/error.log warn;
events { worker_connections 256; }
http {
  access_log off;
  default_type application/octet-stream;
  client_body_temp_path $folder/body;
  proxy_temp_path $folder/proxy;
  fastcgi_temp_path $folder/fastcgi;
  uwsgi_temp_path $folder/uwsgi;
  scgi_temp_path $folder/scgi;
  sendfile on;
  server { listen 127.0.0.1:$port; root $root; }
  server { listen 127.0.0.1:$rated; root $root; limit_rate 1048576; }
}
CONF
      if /usr/sbin/nginx -e "$folder/error.log" -p "$folder" -c "$folder/nginx.conf" 2>/dev/null; then
        echo "$port $rated" >"$folder/ports"
        start_tls
        exit
      fi
    done
    echo "nginx did not start; see $folder/error.log" >&2
    exit 1
    ;;
  stop) stop ;;
  *) echo "usage: $0 start FOLDER ROOT | stop FOLDER" >&2; exit 2 ;;
esac
