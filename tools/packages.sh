# The Debian packages the build and the tests need.
BUILD_PACKAGES=(g++ cmake make pkg-config libsdl2-dev libasound2-dev libvterm-dev libpng-dev libsndfile1-dev
  libsoxr-dev libsqlite3-dev help2man)
TEST_PACKAGES=(libgtest-dev xvfb xauth xdotool less libx11-dev sox nlohmann-json3-dev chromium python3 openbox)
# What tools/wait-figures and tools/speed-figures run besides the build: the process timer, the
# fixture's maker, a display, and the peers and timer of the whole-process figures.
FIGURE_PACKAGES=(time python3 xvfb sox hyperfine)
