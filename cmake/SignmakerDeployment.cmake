# What a deployment fixes at build time: the hosts the program talks to (the sign-photo
# service, the version channel and the update package) and the largest update package it
# takes. The program reads no configuration at run time; a build for one's own deployment
# sets these, the same in both trees, and the signmaker-services of that build serves the
# same hosts. Their paths, queries and headers stay the program's.
set(SIGNMAKER_SERVICE_HOST "www.vobta.example" CACHE STRING
    "Host name of the sign-photo service in small letters, reached over http")
set(SIGNMAKER_VERSION_HOST "portrait.qq.example" CACHE STRING
    "Host name of the version channel in small letters, reached over http")
set(SIGNMAKER_PACKAGE_URL "http://download.signmaker.example/vink.zip" CACHE STRING
    "URL of the update package, http or https; its last path segment names the saved file")
# The package is some MB. A server that names a far larger size is not serving it, and the
# download would reserve that much of the user's disk before its first byte arrived; sizes
# and offsets of the downloader are 32-bit, so 2047 MiB is the most it can take.
set(SIGNMAKER_DOWNLOAD_LIMIT_MIB "64" CACHE STRING
    "Largest update package the program downloads, in MiB (1 to 2047)")

# A host name: dot-separated labels of small letters, digits and inner hyphens, written as
# the program compares and sends it.
set(signmaker_host_name "[a-z0-9]([a-z0-9-]*[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)*")
foreach(setting SIGNMAKER_SERVICE_HOST SIGNMAKER_VERSION_HOST)
  if(NOT ${setting} MATCHES "^${signmaker_host_name}$")
    message(FATAL_ERROR "${setting} is \"${${setting}}\"; it takes a host name alone in small "
                        "letters (letters, digits, hyphens and dots), without scheme, port or path")
  endif()
endforeach()
# The URL goes into the program as it is: a scheme, a host, an optional port and a path of
# plain characters whose last segment is not empty; no query, fragment, quote or blank.
if(NOT SIGNMAKER_PACKAGE_URL MATCHES
   "^https?://${signmaker_host_name}(:([0-9]+))?(/[A-Za-z0-9._~!*+,=:@%-]+)+$")
  message(FATAL_ERROR "SIGNMAKER_PACKAGE_URL is \"${SIGNMAKER_PACKAGE_URL}\"; it takes an http or "
                      "https URL of a file, e.g. https://downloads.example.org/signmaker/vink.zip")
endif()
if(CMAKE_MATCH_5 AND (CMAKE_MATCH_5 LESS 1 OR CMAKE_MATCH_5 GREATER 65535))
  message(FATAL_ERROR "SIGNMAKER_PACKAGE_URL has port ${CMAKE_MATCH_5}, outside 1 to 65535")
endif()

if(NOT SIGNMAKER_DOWNLOAD_LIMIT_MIB MATCHES "^[1-9][0-9]*$" OR SIGNMAKER_DOWNLOAD_LIMIT_MIB GREATER 2047)
  message(FATAL_ERROR "SIGNMAKER_DOWNLOAD_LIMIT_MIB is \"${SIGNMAKER_DOWNLOAD_LIMIT_MIB}\"; it takes a whole number "
                      "of MiB from 1 to 2047")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/deployment.h.in ${SIGNMAKER_INCLUDE_ROOT}/deployment.h @ONLY)
