#!/bin/sh
# Sets up, builds, and runs the cantilever example in Octave.
set -e
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
mkdir -p build/examples
cd build/examples
octave-cli --no-gui --norc --no-history --path "$PWD/.." ../../examples/cantilever_beam.m
