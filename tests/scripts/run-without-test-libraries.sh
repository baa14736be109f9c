#!/usr/bin/env bash
# scripts/run builds the studio on a machine that has the test framework but
# none of the libraries the benchmarks are measured against: the configure
# passes and leaves those benchmarks out. scripts/test's configure, which
# asks for every library, stops and names the missing one.
set -euo pipefail
source="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# pkg-config finds every library but the benchmarks' peers; the XML peer,
# which CMake finds by its own package file, is turned off.
mkdir "$work/pc"
for folder in $(pkg-config --variable pc_path pkg-config | tr ':' ' '); do
  for file in "$folder"/*.pc; do
    [ -e "$file" ] || continue
    case "$(basename "$file")" in fftw3*.pc | sndfile.pc) continue ;; esac
    [ -e "$work/pc/$(basename "$file")" ] || ln -s "$file" "$work/pc/"
  done
done
hidden=(-DCMAKE_DISABLE_FIND_PACKAGE_pugixml=ON)
configure() { PKG_CONFIG_LIBDIR="$work/pc" cmake -S "$source" -B "$work/build" -G Ninja "${hidden[@]}" "$@"; }

status=0
if ! configure -DQUIL_REQUIRE_TESTS=OFF >"$work/run.log" 2>&1; then
  cat "$work/run.log"
  echo "scripts/run's configure fails without the benchmarks' libraries"
  exit 1
fi
targets="$(ninja -C "$work/build" -t targets all)"
for target in quilwright test_base bench_midi; do
  grep -q "^bin/$target:\|^$target:" <<<"$targets" || { echo "$target is not built"; status=1; }
done
for bench in bench_xml bench_fft bench_samples; do
  grep -q "^bin/$bench:\|^$bench:" <<<"$targets" && { echo "$bench is built without its peer"; status=1; }
  grep -q "$bench is left out" "$work/run.log" || { echo "the configure does not say $bench is left out"; status=1; }
done

rm -rf "$work/build"
if configure -DQUIL_REQUIRE_TESTS=ON >"$work/test.log" 2>&1; then
  echo "scripts/test's configure passes without the benchmarks' libraries"
  status=1
fi
exit $status
