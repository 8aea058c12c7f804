# Linux: X11, PulseAudio, FFmpeg, libpng and the desktop's folders, opener and file manager.
add_library(pelko_platform_linux STATIC
  desktop/folders.cpp
  desktop/opener.cpp
  png/png.cpp
  x11/display_x11.cpp
  x11/x_connection.cpp)
target_link_libraries(pelko_platform_linux PUBLIC pelko_platform_api)

# Files that no link or special file can misdirect, and the end-signal watcher, on POSIX.
target_sources(pelko_platform_linux PRIVATE posix/files.cpp posix/end_signal_watcher.cpp)

# Programs the program starts itself (the export engine), with pipes of their own.
target_sources(pelko_platform_linux PRIVATE posix/child_process.cpp)

# Pointer and keyboard state (X11), audio devices and capture (PulseAudio).
pkg_check_modules(PELKO_INPUT_X11 REQUIRED IMPORTED_TARGET GLOBAL x11)
pkg_check_modules(PELKO_INPUT_XI REQUIRED IMPORTED_TARGET xi)
# The input source's connection is set up through XCB, then read and written by the source itself.
pkg_check_modules(PELKO_INPUT_XCB REQUIRED IMPORTED_TARGET xcb)
pkg_check_modules(PELKO_PULSE REQUIRED IMPORTED_TARGET libpulse)
target_sources(pelko_platform_linux PRIVATE
  x11/x11_input.cpp
  pulse/pulse_connection.cpp
  pulse/pulse_host.cpp
  pulse/pulse_stream.cpp)
target_link_libraries(pelko_platform_linux PRIVATE PkgConfig::PELKO_INPUT_X11 PkgConfig::PELKO_INPUT_XI
                      PkgConfig::PELKO_INPUT_XCB PkgConfig::PELKO_PULSE)

# Monitors and windows: Xlib with RandR (GLOBAL so that X11 test clients can link it too).
pkg_check_modules(PELKO_XDISPLAY REQUIRED IMPORTED_TARGET GLOBAL x11 xrandr)
target_link_libraries(pelko_platform_linux PRIVATE PkgConfig::PELKO_XDISPLAY)

pkg_check_modules(PELKO_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(pelko_platform_linux PRIVATE PkgConfig::PELKO_PNG)

# The file manager over the session bus (GLOBAL so that tests can stand in for a file manager).
pkg_check_modules(PELKO_DBUS REQUIRED IMPORTED_TARGET GLOBAL dbus-1)
target_sources(pelko_platform_linux PRIVATE desktop/file_manager.cpp)
target_link_libraries(pelko_platform_linux PRIVATE PkgConfig::PELKO_DBUS)

# Window and screen pixels for thumbnails: XCB with Composite.
pkg_check_modules(PELKO_XPIXELS REQUIRED IMPORTED_TARGET xcb xcb-composite)
target_sources(pelko_platform_linux PRIVATE x11/pixels_x11.cpp)
target_link_libraries(pelko_platform_linux PRIVATE PkgConfig::PELKO_XPIXELS)

# Screen capture (X11: MIT-SHM, XDamage, XComposite, XRender) and the H.264 encoder (FFmpeg).
pkg_check_modules(PELKO_CAPTURE_X11 REQUIRED IMPORTED_TARGET x11 xext xdamage xcomposite xrender)
pkg_check_modules(PELKO_FFMPEG REQUIRED IMPORTED_TARGET libavcodec libavformat libavutil libswscale)
target_sources(pelko_platform_linux PRIVATE
  loop_thread.cpp
  x11/capture_x11.cpp
  ffmpeg/bgra_to_i420.cpp
  ffmpeg/video_encoder_ffmpeg.cpp
  ffmpeg/video_rebuild_ffmpeg.cpp)
target_link_libraries(pelko_platform_linux PRIVATE PkgConfig::PELKO_CAPTURE_X11 PkgConfig::PELKO_FFMPEG)
