#!/usr/bin/env bash
# Builds the Debian package with debhelper (debian/) from a copy of the
# source tree in build-package/, checks it with lintian, and prints the
# path of the .deb on standard output. What the build prints goes to
# build-package/build.log, lintian's report to build-package/lintian.txt
# and to standard error.
#
#   tools/package.sh
#
# Installs the packaging tools and the build dependencies with apt-get when
# one is missing. The package's version is the one in CMakeLists.txt's
# project(); debian/changelog's first entry must carry the same, or the
# script stops and says so.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
source tools/deps.sh
TSUZURI_PACKAGES=(
    build-essential cmake pkg-config debhelper dpkg-dev lintian
    libsqlite3-dev libfreetype-dev libfontconfig-dev nlohmann-json3-dev libcli11-dev
    libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libvorbis-dev libsndfile1-dev
)
tsuzuri_install_packages

version=$(sed -n 's/^project(tsuzuri VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
changelog=$(dpkg-parsechangelog -S Version)
if [ -z "$version" ] || [ "$version" != "$changelog" ]; then
    echo "tools/package.sh: CMakeLists.txt says version '${version}', debian/changelog" \
        "'${changelog}': add a debian/changelog entry for ${version} (dch -v ${version})" >&2
    exit 1
fi

out=$root/build-package
rm -rf "$out"
src=$out/tsuzuri-$version
mkdir -p "$src"
# The source as it stands, without build folders or the repository's history.
tar --exclude='./build*' --exclude=./.git --exclude='./debian/tsuzuri' \
    --exclude='./debian/.debhelper' --exclude='./obj-*' -cf - . | tar -xf - -C "$src"

echo "tools/package.sh: building tsuzuri $version (log: $out/build.log)" >&2
if ! (cd "$src" && dpkg-buildpackage -us -uc -b -j"${TSUZURI_JOBS:-6}") >"$out/build.log" 2>&1; then
    tail -n 40 "$out/build.log" >&2
    echo "tools/package.sh: dpkg-buildpackage failed; the whole log is $out/build.log" >&2
    exit 1
fi
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb=$out/tsuzuri_${version}_${arch}.deb
[ -f "$deb" ] || { echo "tools/package.sh: $deb was not made" >&2; exit 1; }

# Every tag, informational, pedantic and overridden ones included (the
# overrides are explained in debian/tsuzuri.lintian-overrides); lintian exits
# non-zero for errors only.
lintian_status=0
lintian --display-info --pedantic --show-overrides "$out"/tsuzuri_"${version}"_"${arch}".changes \
    >"$out/lintian.txt" 2>&1 || lintian_status=$?
echo "tools/package.sh: lintian (exit $lintian_status):" >&2
if [ -s "$out/lintian.txt" ]; then sed 's/^/  /' "$out/lintian.txt" >&2; else echo "  (no tags)" >&2; fi
echo "$deb"
exit "$lintian_status"
