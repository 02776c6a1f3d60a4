# What names the product and its maker. The code reads these from "base/src/settings.h". All but the
# version can be changed for one build: cmake --preset windows -D NIMBRALE_HOME_PAGE=https://...

set(NIMBRALE_VERSION 0.1.8)

set(NIMBRALE_DEFAULT_SERVER "https://cloud.nimbrale.example"
    CACHE STRING "The server that a new installation logs in to")
set(NIMBRALE_HOME_PAGE "https://nimbrale.example"
    CACHE STRING "The maker's home page, without a final slash")
set(NIMBRALE_APP_IDENTIFIER "example.nimbrale.connecteur"
    CACHE STRING "The name under which the system knows the desktop program")
set(NIMBRALE_CLASS_IDENTIFIER "{F0D85FC3-E90C-4D5E-873F-970BDE012CB9}"
    CACHE STRING "The class of the entry in Explorer's navigation pane, in the registry's form")

set(NIMBRALE_SUPPORT_PAGE "${NIMBRALE_HOME_PAGE}/support")

# Microsoft's file is not part of the project: ./dev package -D NIMBRALE_WEBVIEW2_LOADER=FILE
set(NIMBRALE_WEBVIEW2_LOADER ""
    CACHE FILEPATH "The x64 WebView2Loader.dll that the packages include")
