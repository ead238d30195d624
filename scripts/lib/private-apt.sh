# Sourced by the set-up and Windows build scripts: an apt configuration of
# our own (its own source list, lists and cache under a folder we choose),
# pointed at the Debian archive the system already uses. Nothing of the
# system's apt configuration or package state is changed through it.
#
#   private_apt_init DIR "deb-src" SUITE   then   "${PRIVATE_APT[@]}" as apt-get options

debian_archive_address() {
  local mirror="" f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    mirror=$(awk '/^URIs:/ {print $2; exit}' "$f" | grep -v security || true)
    [ -n "$mirror" ] && break
  done
  if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
    mirror=$(awk '$1=="deb" && $0 !~ /security/ {for(i=2;i<=NF;i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' /etc/apt/sources.list)
  fi
  [ -n "$mirror" ] || { echo "no Debian archive address found in /etc/apt/sources.list*" >&2; return 1; }
  printf '%s\n' "$mirror"
}

private_apt_init() {
  local dir=$1 type=$2 suite=$3 mirror keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  mirror=$(debian_archive_address) || return 1
  [ -f "$keyring" ] || { echo "missing $keyring (package debian-archive-keyring)" >&2; return 1; }
  mkdir -p "$dir/lists/partial" "$dir/archives/partial"
  printf '%s [signed-by=%s] %s %s main\n' "$type" "$keyring" "$mirror" "$suite" > "$dir/sources.list"
  PRIVATE_APT=(-o Dir::Etc::SourceList="$dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
               -o Dir::State::Lists="$dir/lists" -o Dir::Cache::Archives="$dir/archives"
               -o Dir::Cache::pkgcache="" -o Dir::Cache::srcpkgcache="" -o APT::Get::List-Cleanup=0)
  PRIVATE_APT_MIRROR=$mirror
}
