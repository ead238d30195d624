/* stb's implementations, for platforms whose stb package ships headers only
   (Debian builds them into libstb, which is used there instead). */
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
