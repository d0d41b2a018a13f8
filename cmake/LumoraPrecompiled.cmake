# Qt's and GoogleTest's headers are most of every compile. Each group of
# targets built with the same flags parses them once, in the group's first
# target, and the others reuse that parse. No header here may test which Qt
# modules a target links (QTest does): the compiler would refuse the reuse.
set(lumora_pch_core
  <algorithm> <cstdint> <cstring> <functional> <memory> <optional> <vector>
  <QByteArray> <QDir> <QFile> <QImage> <QString>)
set(lumora_pch_widgets ${lumora_pch_core}
  <QAction> <QApplication> <QLabel> <QMenu> <QPainter> <QTimer> <QWidget>)
set(lumora_pch_tests ${lumora_pch_widgets}
  <gtest/gtest.h> <QProcess> <QTemporaryDir>)

# lumora_precompile(core|widgets|tests OWNER [TARGET...])
function(lumora_precompile group owner)
  target_precompile_headers(${owner} PRIVATE ${lumora_pch_${group}})
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      target_precompile_headers(${target} REUSE_FROM ${owner})
    endif()
  endforeach()
endfunction()
