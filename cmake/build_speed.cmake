# Compile time: ccache when it is installed, and precompiled headers for the
# heavy headers every file includes (Qt, QCoro, nlohmann::json).

find_program(KELUMO_CCACHE ccache)
if(KELUMO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # With precompiled headers ccache needs to be told that the header's
  # defines and time stamps are part of what it hashes already. Paths stay
  # absolute in its keys: a precompiled header made in another checkout
  # crashes the compiler that loads it.
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      ${KELUMO_CCACHE})
  message(STATUS "ccache: ${KELUMO_CCACHE}")
endif()

option(KELUMO_PCH "Precompile the common headers" ON)

set(KELUMO_PCH_CORE
  <algorithm> <functional> <memory> <optional> <vector>
  <QByteArray> <QDate> <QDateTime> <QHash> <QList> <QObject> <QPointer> <QString>
  <QStringList> <QTimer> <QUrl> <QVariant>
  <QCoro/QCoroTask> <nlohmann/json.hpp>)
set(KELUMO_PCH_WIDGETS
  ${KELUMO_PCH_CORE}
  <QAction> <QHBoxLayout> <QHeaderView> <QLabel> <QLineEdit> <QPainter> <QPushButton>
  <QTableView> <QToolButton> <QVBoxLayout> <QWidget>)
set(KELUMO_PCH_SERVER
  <functional> <memory> <optional> <vector>
  <QByteArray> <QDateTime> <QString> <QStringList> <QUrlQuery> <QVariant> <QSqlQuery> <nlohmann/json.hpp>)

# kelumo_pch(target HEADERS...) precompiles the headers for the target.
function(kelumo_pch target)
  if(KELUMO_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# kelumo_pch_reuse(target from): the target uses the header of `from`, whose
# compile settings it shares.
function(kelumo_pch_reuse target from)
  if(KELUMO_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()
