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
# This application's registration with each service: the client id and secret (the
# consumer key and secret of OAuth 1.0a). They identify the program, not a user, and
# ship inside it; they stay out of the code, the logs and every address.
set(LV_SHARE_FACEBOOK_ID "417093516077391" CACHE STRING "Social network: client id")
set(LV_SHARE_FACEBOOK_SECRET "9d2e47c0a3b1f6e8d5c92a07e4b3f1d6" CACHE STRING "Social network: client secret")
set(LV_SHARE_PICASA_ID "570382914736.apps.googleusercontent.com" CACHE STRING "Web albums: client id")
set(LV_SHARE_PICASA_SECRET "Rm7wZpcQeNvA2xsKjhT9oLdY" CACHE STRING "Web albums: client secret")
set(LV_SHARE_TWITTER_ID "qB3mHdWx0RkLpsE7yaVcJ" CACHE STRING "Microblog: consumer key")
set(LV_SHARE_TWITTER_SECRET "Zk2vNw8TrbYc4HmQpJx7LsGd1FeUa9oWi3KtVnBy6Ch" CACHE STRING "Microblog: consumer secret")
set(LV_SHARE_FLICKR_ID "a7d3e90c4b1f28d6e5c07a9b3f4d1e2c" CACHE STRING "Photo hosting: API key")
set(LV_SHARE_FLICKR_SECRET "e1c9b04f7a26d58b" CACHE STRING "Photo hosting: API secret")
foreach(lv_credential_var LV_SHARE_FACEBOOK_ID LV_SHARE_FACEBOOK_SECRET LV_SHARE_PICASA_ID LV_SHARE_PICASA_SECRET
        LV_SHARE_TWITTER_ID LV_SHARE_TWITTER_SECRET LV_SHARE_FLICKR_ID LV_SHARE_FLICKR_SECRET)
  if(NOT ${lv_credential_var} MATCHES "^[A-Za-z0-9._-]*$")
    message(FATAL_ERROR "${lv_credential_var} may hold letters, digits, '.', '_' and '-' only")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/LvShareServices.h.in ${LV_GENERATED_DIR}/LvShareServices.h @ONLY)
