/*
 * The FreeType modules of the web build: the game sets text in two TrueType fonts (DejaVu Sans,
 * regular and bold) with SDL2_ttf, so only the TrueType driver (with its bytecode hinting, as on
 * the desktop), the auto-hinter for glyphs without hints, the sfnt tables and the anti-aliased
 * and monochrome renderers are built in. scripts/web-deps puts this file in place of FreeType's
 * own list; the drivers left out (Type 1, CFF, CID, PFR, Type 42, Windows FNT, PCF, BDF, SDF,
 * SVG) are then never linked into the page.
 */

FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )

/* EOF */
