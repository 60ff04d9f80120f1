# shellcheck shell=bash
# What makes the release files the same bytes wherever and by whomever a commit is built:
# the environment their steps run in, and the checksums they are published with. Sourced by
# scripts/package.sh and by the package suite, which make them alike:
#
#   source scripts/lib/release-environment.sh
#   release_environment TREE  exports SOURCE_DATE_EPOCH, the time of TREE's last commit unless
#                             it is set already: the time of every file in the zip and the
#                             Debian package, the Windows program's time stamp (which the
#                             strip of CPack writes anew), and whatever else honours it;
#                             sets the umask to 022, since CPack gives the Debian package's
#                             members and folders the modes it creates them with; and the
#                             locale to C.UTF-8, for every tool that sorts or words by it
#   release_sums DIR          writes DIR/SHA256SUMS: each release file in DIR, by name

release_environment() {
  local tree=$1
  if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
    SOURCE_DATE_EPOCH=$(git -C "$tree" log -1 --format=%ct) || return 1
  fi
  export SOURCE_DATE_EPOCH
  umask 022
  export LC_ALL=C.UTF-8
}

release_sums() {
  local dir=$1 names=()
  mapfile -t names < <(cd "$dir" && find . -maxdepth 1 -type f \( -name '*.zip' -o -name '*.exe' -o -name '*.deb' \) -printf '%f\n' | sort)
  ((${#names[@]})) || { echo "release_sums: no release file in $dir" >&2; return 1; }
  (cd "$dir" && sha256sum -- "${names[@]}" >SHA256SUMS)
}
