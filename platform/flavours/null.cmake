# No system at all: every service answers that it is unsupported. It builds
# the launcher and the bridge library on the shared layer alone, as the
# checklist of what a new flavour's layers define.
set(PLATFORM_LAYERS shared null)
set(PLATFORM_LAUNCHER_LINK_OPTIONS "")
# A shared library may leave symbols to the loader: the bridge library must
# find every function it takes from the platform when it links.
set(PLATFORM_BRIDGE_LINK_OPTIONS "LINKER:--no-undefined")
