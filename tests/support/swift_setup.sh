#!/bin/sh
# Writes the configuration of a one-replica OpenStack Swift (proxy with tempauth,
# account, container and object servers, memcached) into folder $1, for servers on
# 127.0.0.1 at the ports $2 (proxy) $3 (account) $4 (container) $5 (object) and $6
# (memcached). The folder is handed to the package's swift account, which the servers
# run as.
set -eu
dir=$1 proxy=$2 account=$3 container=$4 object=$5 memcache=$6
mkdir -p "$dir/etc" "$dir/devices/d1" "$dir/run"
cat > "$dir/etc/swift.conf" <<CONF
[swift-hash]
swift_hash_path_suffix = quarn-test
swift_hash_path_prefix = quarn-test
[storage-policy:0]
name = Policy-0
default = yes
aliases = yellow
CONF
for kind in account container object; do
  eval port=\$$kind
  cat > "$dir/etc/$kind-server.conf" <<CONF
[DEFAULT]
bind_ip = 127.0.0.1
bind_port = $port
workers = 0
user = swift
swift_dir = $dir/etc
devices = $dir/devices
mount_check = false
log_name = $kind-server
log_level = WARNING
[pipeline:main]
pipeline = $kind-server
[app:$kind-server]
use = egg:swift#$kind
CONF
  (cd "$dir/etc" && swift-ring-builder $kind.builder create 0 1 1 >/dev/null &&
    swift-ring-builder $kind.builder add r1z1-127.0.0.1:$port/d1 1 >/dev/null &&
    swift-ring-builder $kind.builder rebalance >/dev/null)
done
cat > "$dir/etc/proxy-server.conf" <<CONF
[DEFAULT]
bind_ip = 127.0.0.1
bind_port = $proxy
workers = 0
user = swift
swift_dir = $dir/etc
log_level = WARNING
[pipeline:main]
pipeline = catch_errors cache tempauth proxy-server
[app:proxy-server]
use = egg:swift#proxy
account_autocreate = true
[filter:catch_errors]
use = egg:swift#catch_errors
[filter:cache]
use = egg:swift#memcache
memcache_servers = 127.0.0.1:$memcache
[filter:tempauth]
use = egg:swift#tempauth
user_test_tester = testing .admin
CONF
chown -R swift:swift "$dir"
