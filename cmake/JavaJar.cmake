# The JDK that compiles the project's Java parts and runs its tests: the one
# JAVA_HOME names, else the javac on the PATH.
find_package(Java 17 REQUIRED COMPONENTS Development Runtime)
get_filename_component(javac_path "${Java_JAVAC_EXECUTABLE}" REALPATH)
get_filename_component(jdk_bin "${javac_path}" DIRECTORY)
get_filename_component(JDK_HOME "${jdk_bin}" DIRECTORY)
set(JDK_HOME "${JDK_HOME}" CACHE INTERNAL "The JDK of the build")
# jni.h of that same JDK. Only the headers and the JVM library: AWT's native
# interface, which CMake asks for by default, is not in a headless JDK, and
# nothing here uses it.
set(JAVA_HOME "${JDK_HOME}")
find_package(JNI REQUIRED COMPONENTS JVM)
set(JAVA_PROGRAM "${JDK_HOME}/bin/java")
# javac and jar run for a second or less: their JVM's quick first compiler
# alone, and one collector thread, spend less processor time on it.
set(JAVA_BUILD_TOOL_FLAGS -J-XX:TieredStopAtLevel=1 -J-XX:+UseSerialGC)

# add_java_jar(<target> OUTPUT <jar> SOURCES <file>...
#              [RELEASE <n>] [CLASS_PATH <jar or folder>...] [STRICT]
#              [MAIN_CLASS <class>] [MANIFEST <file>] [ENTRIES <class file>...]
#              [RESOURCES <folder> <file>...] [VERSIONED <release> <file>...]
#              [DEPENDS <file or target>...])
#
# Compiles SOURCES into a folder of the target's own and packs it as OUTPUT.
# STRICT fails on any lint warning; ENTRIES packs only those class files
# (paths below the classes folder), RESOURCES those files from a folder.
# VERSIONED sources make it a multi-release jar: compiled for that release
# against the others, packed under META-INF/versions.
function(add_java_jar target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "STRICT" "OUTPUT;RELEASE;MAIN_CLASS;MANIFEST"
                        "SOURCES;CLASS_PATH;ENTRIES;RESOURCES;VERSIONED;DEPENDS")
  if(NOT arg_OUTPUT OR NOT arg_SOURCES)
    message(FATAL_ERROR "add_java_jar(${target}): OUTPUT and SOURCES are required")
  endif()
  set(classes ${CMAKE_CURRENT_BINARY_DIR}/${target}.classes)
  set(javac_options -encoding UTF-8 -d ${classes})
  if(arg_RELEASE)
    list(APPEND javac_options --release ${arg_RELEASE})
  endif()
  if(arg_STRICT)
    list(APPEND javac_options -Xlint:all,-options -Werror)
  endif()
  set(dependencies ${arg_SOURCES} ${arg_DEPENDS})
  if(arg_CLASS_PATH)
    list(JOIN arg_CLASS_PATH ":" class_path)
    list(APPEND javac_options -cp ${class_path})
  endif()

  set(jar_options --create --file ${arg_OUTPUT})
  if(arg_MAIN_CLASS)
    list(APPEND jar_options --main-class ${arg_MAIN_CLASS})
  endif()
  if(arg_MANIFEST)
    list(APPEND jar_options --manifest ${arg_MANIFEST})
    list(APPEND dependencies ${arg_MANIFEST})
  endif()
  if(arg_ENTRIES)
    foreach(entry ${arg_ENTRIES})
      list(APPEND jar_options -C ${classes} ${entry})
    endforeach()
  else()
    list(APPEND jar_options -C ${classes} .)
  endif()
  if(arg_RESOURCES)
    list(POP_FRONT arg_RESOURCES resource_folder)
    foreach(resource ${arg_RESOURCES})
      list(APPEND jar_options -C ${resource_folder} ${resource})
      list(APPEND dependencies ${resource_folder}/${resource})
    endforeach()
  endif()

  set(versioned_commands)
  if(arg_VERSIONED)
    list(POP_FRONT arg_VERSIONED versioned_release)
    set(versioned_classes ${classes}-${versioned_release})
    list(JOIN arg_CLASS_PATH ":" versioned_path)
    set(versioned_commands
      COMMAND ${Java_JAVAC_EXECUTABLE} ${JAVA_BUILD_TOOL_FLAGS} -encoding UTF-8 --release ${versioned_release}
              -cp ${classes}$<$<BOOL:${versioned_path}>::${versioned_path}> -d ${versioned_classes} ${arg_VERSIONED})
    list(APPEND jar_options --release ${versioned_release} -C ${versioned_classes} .)
    list(APPEND dependencies ${arg_VERSIONED})
  endif()

  add_custom_command(
    OUTPUT ${arg_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${classes} ${versioned_classes}
    COMMAND ${Java_JAVAC_EXECUTABLE} ${JAVA_BUILD_TOOL_FLAGS} ${javac_options} ${arg_SOURCES}
    ${versioned_commands}
    COMMAND ${Java_JAR_EXECUTABLE} ${JAVA_BUILD_TOOL_FLAGS} ${jar_options}
    DEPENDS ${dependencies}
    COMMENT "Building ${target} (${arg_OUTPUT})"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${arg_OUTPUT})
endfunction()
