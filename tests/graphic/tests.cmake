# The TGA suite reads the fixtures that tools/make-tga-fixtures wrote with ImageMagick,
# from the source tree through Wine's Z: drive.
if(TARGET graphic_test_image_tga)
    target_compile_definitions(graphic_test_image_tga PRIVATE
        KZ_TGA_FIXTURES="Z:${CMAKE_CURRENT_SOURCE_DIR}/graphic/fixtures/")
endif()
# The DirectDraw suite switches the display mode and reads the screen back through
# GetDC(NULL): no other suite may run beside it.
if(TEST graphic_test_directxpage)
    set_property(TEST graphic_test_directxpage APPEND PROPERTY RUN_SERIAL TRUE)
endif()
# The mutation suites replay the inputs that once failed from the source tree and take
# the TGA fixtures as seeds.
foreach(suite ownformat btn_tga palette dib)
    if(TARGET graphic_test_mutation_${suite})
        target_compile_definitions(graphic_test_mutation_${suite} PRIVATE
            KZ_MUTATION_FIXTURES="Z:${CMAKE_CURRENT_SOURCE_DIR}/graphic/fixtures/mutation/"
            KZ_TGA_FIXTURES="Z:${CMAKE_CURRENT_SOURCE_DIR}/graphic/fixtures/")
    endif()
endforeach()
