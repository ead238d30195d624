# Sourced by the scripts that work in a debootstrap root (the Debian 13
# tests, the fresh set-up benchmark).
#
#   mount_root ROOT    /proc, /sys, /dev and /dev/pts in the root (those
#                      already mounted kept), and the network as this
#                      system reaches it
#   unmount_root ROOT  every mount of ours undone (an X socket folder bound
#                      in too); safe to call whatever is mounted
#   copy_tree ROOT     this git tree's files into ROOT/src

# A mount already in place (a run stopped before it could undo its own) is
# kept rather than failed on.
mount_root() {
  local root=$1
  mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
  mountpoint -q "$root/sys" || mount -t sysfs sys "$root/sys"
  mountpoint -q "$root/dev" || mount --bind /dev "$root/dev"
  mountpoint -q "$root/dev/pts" || mount --bind /dev/pts "$root/dev/pts"
  root_network "$root"
}

unmount_root() {
  local root=$1 m
  for m in tmp/.X11-unix dev/pts dev sys proc; do
    if mountpoint -q "$root/$m"; then umount -l "$root/$m"; fi
  done
  return 0
}

copy_tree() {
  mkdir -p "$1/src"
  git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$1/src"
}

# The root's name servers and the certificate authorities this system
# trusts locally (a proxy's, say), so npm's registry answers there too.
root_network() {
  local root=$1 ca
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2> /dev/null || true
  mkdir -p "$root/usr/local/share/ca-certificates"
  for ca in /usr/local/share/ca-certificates/*.crt; do
    [ -f "$ca" ] && cp "$ca" "$root/usr/local/share/ca-certificates/"
  done
  # Once the root has its certificate store; before that, its first install
  # of ca-certificates takes them in.
  if [ -x "$root/usr/sbin/update-ca-certificates" ]; then
    chroot "$root" /usr/sbin/update-ca-certificates > /dev/null 2>&1 || true
  fi
}
