# The sign-in clients talk HTTPS through Qt's network module and show the services'
# pages in the embedded web view. Both stay private, so that their definitions do
# not reach the library's consumers (and spoil their precompiled header).
find_package(Qt5 5.15 REQUIRED COMPONENTS Network)
target_link_libraries(${LV_TARGET} PRIVATE Qt5::Network lv_common_web)

# The addresses of the photo services and of the sign-in callback page: cache
# settings, one generated header. Each is a scheme and host (with a port where it
# is not the scheme's own); the clients add the paths.
set(LV_SHARE_HOST_FACEBOOK_WEB "https://www.facebook.com" CACHE STRING "Social network: sign-in pages")
set(LV_SHARE_HOST_FACEBOOK_GRAPH "https://graph.facebook.com" CACHE STRING "Social network: graph API")
set(LV_SHARE_HOST_GOOGLE_ACCOUNTS "https://accounts.google.com" CACHE STRING "Web albums: account service")
set(LV_SHARE_HOST_PICASA_DATA "https://picasaweb.google.com" CACHE STRING "Web albums: data API")
set(LV_SHARE_HOST_TWITTER_API "https://api.twitter.com" CACHE STRING "Microblog: API and sign-in")
set(LV_SHARE_HOST_FLICKR_WEB "https://www.flickr.com" CACHE STRING "Photo hosting: sign-in")
set(LV_SHARE_HOST_FLICKR_UPLOAD "https://up.flickr.com" CACHE STRING "Photo hosting: upload")
set(LV_SHARE_HOST_CALLBACK "https://www.lumivandra.org" CACHE STRING "Our web host: the sign-in callback page")
foreach(lv_host_var LV_SHARE_HOST_FACEBOOK_WEB LV_SHARE_HOST_FACEBOOK_GRAPH LV_SHARE_HOST_GOOGLE_ACCOUNTS
        LV_SHARE_HOST_PICASA_DATA LV_SHARE_HOST_TWITTER_API LV_SHARE_HOST_FLICKR_WEB LV_SHARE_HOST_FLICKR_UPLOAD
        LV_SHARE_HOST_CALLBACK)
  if(NOT ${lv_host_var} MATCHES "^https?://[A-Za-z0-9.:-]+$")
    message(FATAL_ERROR "${lv_host_var} must be http(s)://host[:port] without a path")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/LvShareServices.h.in ${LV_GENERATED_DIR}/LvShareServices.h @ONLY)
