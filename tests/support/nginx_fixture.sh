#!/usr/bin/env bash
# nginx on loopback for the test programs of the Windows tree, which run under Wine
# and cannot start a Linux program themselves. CTest starts it before those tests
# and ends it after them (a test fixture).
#
#   nginx_fixture.sh start FOLDER ROOT   serves ROOT on two free loopback ports, one of
#                                        them limited to 1 MiB/s per connection; writes
#                                        "PORT RATED_PORT" to FOLDER/ports
#   nginx_fixture.sh stop FOLDER         ends it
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
  rm -f "$folder/ports"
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
        exit 0
      fi
    done
    echo "nginx did not start; see $folder/error.log" >&2
    exit 1
    ;;
  stop) stop ;;
  *) echo "usage: $0 start FOLDER ROOT | stop FOLDER" >&2; exit 2 ;;
esac
