#!/bin/sh
# Installs what building and testing torvak_s needs on Debian: compilers
# (clang with the libFuzzer runtime for the core fuzzer),
# CMake, GoogleTest, Google Benchmark, LAPACK, SuiteSparse (CHOLMOD, for
# sparse storage), GNU Octave with its MEX headers and
# its parallel package (pararrayfun for the parameter study), and gnuplot
# with fonts for the examples' pictures. Skips what is present.
set -e
packages="g++ clang libclang-rt-14-dev cmake make libgtest-dev libgmock-dev libbenchmark-dev liblapack-dev libblas-dev libsuitesparse-dev octave liboctave-dev octave-parallel gnuplot-nox fonts-freefont-otf gmsh python3-vtk9"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
