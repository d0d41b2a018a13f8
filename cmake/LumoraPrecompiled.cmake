# Qt's and GoogleTest's headers are most of every compile. Each group of
# targets parses them once and reuses that parse. No header here may test
# which Qt modules a target links (QTest does).
set(lumora_pch_core
  <algorithm> <cstdint> <cstring> <functional> <memory> <optional> <vector>
  <QByteArray> <QDir> <QFile> <QImage> <QString>)
set(lumora_pch_widgets ${lumora_pch_core}
  <QAction> <QApplication> <QLabel> <QMenu> <QPainter> <QTimer> <QWidget>)
set(lumora_pch_tests ${lumora_pch_widgets}
  <gtest/gtest.h> <QProcess> <QTemporaryDir>)

# lumora_precompile(core|widgets|tests [WARNINGS] LINKS libraries... [TARGETS targets...])
# parses the group's headers in a target of its own, lumora_pch_<group>,
# linked with what every target of the group links and nothing more, and
# with our warnings where the group's targets have them: the compiler refuses
# a parse made with a macro the target lacks (a Qt module's, or the one
# -Wpedantic removes). Targets made later reuse it with
# target_precompile_headers(TARGET REUSE_FROM lumora_pch_<group>).
function(lumora_precompile group)
  cmake_parse_arguments(ARG "WARNINGS" "" "LINKS;TARGETS" ${ARGN})
  set(owner lumora_pch_${group})
  set(source ${PROJECT_BINARY_DIR}/${owner}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled headers of the ${group} group.\n")
  add_library(${owner} OBJECT ${source})
  target_link_libraries(${owner} PRIVATE ${ARG_LINKS})
  if(ARG_WARNINGS)
    lumora_warnings(${owner})
  endif()
  target_precompile_headers(${owner} PRIVATE ${lumora_pch_${group}})
  foreach(target IN LISTS ARG_TARGETS)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endforeach()
endfunction()
