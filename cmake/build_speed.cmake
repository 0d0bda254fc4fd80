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

# The unit AUTOMOC adds to every target is empty for most of them (their moc
# output is included by their own sources), yet loading the precompiled header
# into it costs about as much as a real source: it does without.
function(kelumo_pch_skip_moc_unit target)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# kelumo_pch(target HEADERS...) precompiles the headers for the target.
function(kelumo_pch target)
  if(KELUMO_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
    kelumo_pch_skip_moc_unit(${target})
  endif()
endfunction()

# kelumo_pch_reuse(target from): the target uses the header of `from`, whose
# compile settings it shares.
function(kelumo_pch_reuse target from)
  if(KELUMO_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
    kelumo_pch_skip_moc_unit(${target})
  endif()
endfunction()

# Unity builds for the libraries: their sources are many and small, and each one
# pays for loading the precompiled header (a few hundred megabytes with debug
# information) before its own code; compiled a batch at a time, they pay once
# per batch. A source that cannot share a unit with others sets
# SKIP_UNITY_BUILD_INCLUSION.
option(KELUMO_UNITY "Compile the libraries in unity batches" ON)
function(kelumo_unity target)
  if(KELUMO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()
