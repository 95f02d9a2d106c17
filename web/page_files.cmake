# The files of the game's page and of the site, as web/ has them: the
# site's build takes them (web/CMakeLists.txt), and HTML validation checks
# each of its pages (tests/other_builds.cmake).
set(page_files index.html install.html page.js cannot_play.js line_discipline.js read_slices.js page.css
    manifest.webmanifest service_worker.js)
