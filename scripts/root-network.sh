# Sourced by the scripts that work in a debootstrap root (the Debian 13
# tests, the fresh set-up benchmark): the root reaches the network as this
# system does, with its name servers and the certificate authorities it
# trusts locally (a proxy's, say), so npm's registry answers there too.
#
#   root_network ROOT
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
