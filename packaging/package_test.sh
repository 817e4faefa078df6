#!/usr/bin/env bash
# Builds the packages from the test build's bundle, checks what they install, and starts the
# installed program: its files are unpacked into a temporary root, and a private mount
# namespace lays that root's /opt (and its package database) over the machine's, so the
# program runs as /opt/brisalune/AppRun without touching the machine's own /opt.
#   packaging/package_test.sh BUILD_DIR      (as root, inside scripts/session)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
  echo "package test: needs root and mount namespaces; skipped"
  exit 77
fi
work=$(mktemp -d /tmp/bl-package-test.XXXXXX)
service=""
cleanup() {
  # The installed program runs detached when a link opens it: end every process of this test.
  for env in /proc/[0-9]*/environ; do
    if grep -qz "^BL_PACKAGE_TEST=$work$" "$env" 2>/dev/null; then
      pid=${env#/proc/}; kill "${pid%/environ}" 2>/dev/null || true
    fi
  done
  [ -n "$service" ] && kill "$service" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# Stopped from outside (a time limit), the folder still goes.
trap 'exit 143' TERM INT
fail() { echo "package test: $*" >&2; exit 1; }

"$top/scripts/package" --bundle "$build/bundle" --out "$work/packages"
deb=$(ls "$work"/packages/brisalune_*_amd64.deb)
rpm=$(ls "$work"/packages/brisalune-*.x86_64.rpm)

echo "== what the .deb installs"
root="$work/deb-root"
dpkg-deb -x "$deb" "$root"
for f in opt/brisalune/AppRun opt/brisalune/brisaluneapp opt/brisalune/lib/libapplogic.so \
  usr/share/applications/brisalune.desktop usr/share/icons/hicolor/scalable/apps/brisalune.svg \
  usr/share/metainfo/app.brisalune.desktop.metainfo.xml; do
  [ -e "$root/$f" ] || fail "the .deb does not install /$f"
done
for px in 16 22 24 32 48 64 128 256 512; do
  size=$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/${px}x$px/apps/brisalune.png")
  [ "$size" = "${px}x$px" ] || fail "icon ${px}x$px is $size"
done
[ "$(readlink "$root/usr/bin/brisalune")" = /opt/brisalune/AppRun ] || fail "/usr/bin/brisalune does not lead to AppRun"
desktop-file-validate "$root/usr/share/applications/brisalune.desktop"
grep -qx 'Exec=/opt/brisalune/AppRun %u' "$root/usr/share/applications/brisalune.desktop" ||
  fail "the link must reach the program as one argument"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/app.brisalune.desktop.metainfo.xml"
dpkg-deb -f "$deb" Depends | grep -q 'libgtk-3-0' || fail "Depends lacks the GTK runtime"
[ "$(dpkg-deb -f "$deb" Recommends)" = "libmpv2, libpulse0, libegl1, fonts-noto-color-emoji, fonts-noto-core, libgstreamer-plugins-bad1.0-0, libprotobuf-lite32, gstreamer1.0-plugins-bad, gstreamer1.0-nice, gstreamer1.0-plugins-good, gstreamer1.0-pulseaudio" ] ||
  fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
# Voice is optional: nothing of GStreamer is required.
! dpkg-deb -f "$deb" Depends | grep -q 'gstreamer' || fail "Depends asks for GStreamer: $(dpkg-deb -f "$deb" Depends)"
! rpm -qpR "$rpm" | grep -q 'libgst' || fail "the .rpm requires GStreamer"
# Its unpacked copies (gigabytes under a sanitizer build) stay in the test's own folder.
TMPDIR="$work" lintian --allow-root --fail-on error --tag-display-limit 0 "$deb"
rpm -qp --qf '%{NAME} %{VERSION}+%{RELEASE}\n' "$rpm" | grep -qx "brisalune $(dpkg-deb -f "$deb" Version)" ||
  fail "the .rpm's version is not the .deb's"
diff <(rpm -qpl "$rpm" | grep -v '^/usr/share/doc' | sort) \
  <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | grep -v -e '^/$' -e '^$' -e '^/usr/share/doc' \
    -e '^/usr/share/lintian' -e '^/usr$' -e '^/usr/share$' -e '^/usr/bin$' -e '^/opt$' -e '^/usr/share/applications$' \
    -e '^/usr/share/metainfo$' -e '^/usr/share/icons$' -e '^/usr/share/icons/hicolor$' -e '^/usr/share/icons/hicolor/[^/]*$' \
    -e '^/usr/share/icons/hicolor/[^/]*/apps$' | sort) || fail "the .rpm and the .deb install different files"

echo "== the installed program"
log="$work/service.log"
"$build/bin/fake-service" --port 0 --log --fixtures "$top/testing/fixtures/demo/service" >"$log" 2>&1 &
service=$!
origin=""
for _ in $(seq 100); do
  origin=$(sed -n 's/^\[fake-service\] listening on \(http:[^ ]*\)$/\1/p' "$log")
  [ -n "$origin" ] && break
  sleep 0.1
done
[ -n "$origin" ] || fail "the fake service did not start"

# A dpkg list as dpkg keeps it: every path the package installed, "/." first.
mkdir -p "$work/dpkg-info"
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./$|/.|' -e 's|^\./|/|' -e 's|/$||' >"$work/dpkg-info/brisalune.list"

# The rpm's own root, with its database where rpm looks for it (the user's ~/.rpmdb on Debian).
rpm_root="$work/rpm-root"
rpm -i --force-debian --nodeps --noscripts --root "$rpm_root" --dbpath /rpmdb "$rpm"

# inside KIND ROOT CMD...: runs CMD as the installed program of KIND would be run. It becomes CMD
# (the calling shell is replaced), so run it in a subshell or in the background.
inside() {
  local kind="$1" from="$2" home="$work/home-$1"
  shift 2
  mkdir -p "$home/runtime" "$home/config" "$home/data" "$home/cache"
  chmod 700 "$home/runtime"
  [ "$kind" = rpm ] && ln -sfn "$rpm_root/rpmdb" "$home/.rpmdb"
  exec env HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" BL_SERVICE_ORIGIN="$origin" BL_CDN_ORIGIN="$origin" BL_TVMAZE_ORIGIN="$origin" \
    BL_PACKAGE_TEST="$work" unshare -m bash -c '
      set -e
      mount --make-rprivate /
      mount --bind "$1/opt" /opt
      [ "$2" = deb ] && mount --bind "$3" /var/lib/dpkg/info
      shift 3
      exec "$@"' - "$from" "$kind" "$work/dpkg-info" "$@"
}

# Waits until the program has a window on screen and its log says how it was installed.
first_frame() {
  local pid="$1" log="$2" kind="$3"
  for _ in $(seq 300); do
    if xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1 && grep -q '^\[update\] installed as' "$log"; then
      grep -qx "\[update\] installed as $kind" "$log" || fail "the installed program says: $(grep '^\[update\] installed' "$log")"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; fail "the installed program ($kind) ended"; }
    sleep 0.1
  done
  cat "$log" >&2
  fail "the installed program ($kind) showed no window within 30 s"
}

for kind in deb rpm; do
  from="$root"
  [ "$kind" = rpm ] && from="$rpm_root"
  inside "$kind" "$from" /opt/brisalune/AppRun >"$work/$kind.log" 2>&1 &
  app=$!
  # The window is the program's own process: AppRun replaces itself with it.
  first_frame "$app" "$work/$kind.log" "$kind"
  kill "$app"
  wait "$app" 2>/dev/null || true
  echo "$kind: the window showed and the program knows it was installed as $kind"
done

echo "== a brisalune: link opens the installed program"
apps="$work/home-deb/data/applications"
mkdir -p "$apps"
cp "$root/usr/share/applications/brisalune.desktop" "$apps/"
update-desktop-database "$apps"
handler=$(inside deb "$root" xdg-mime query default x-scheme-handler/brisalune)
[ "$handler" = brisalune.desktop ] || fail "xdg-mime names '$handler' for brisalune: links"
: >"$work/deb.log"
(inside deb "$root" gio open 'brisalune://content/101')
for _ in $(seq 300); do
  grep -qE 'GET [^ ]*/content/101([/?]| |$)' "$log" && break
  sleep 0.1
done
grep -qE 'GET [^ ]*/content/101([/?]| |$)' "$log" || { tail -20 "$log" >&2; fail "the link did not open title 101"; }
echo "the link opened title 101 in the installed program"
