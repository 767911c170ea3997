/* The FreeType modules the window's fonts need, and no others: the
 * TrueType and CFF (OpenType) drivers over the sfnt tables, with the
 * PostScript helpers the CFF driver calls (its light hinting among them),
 * the auto-hinter, which hints every TrueType face at the window's light
 * hinting, the PostScript hinter (the CFF driver sets up its data for each
 * size, though its own engine does the hinting), and the
 * anti-aliasing rasteriser, bounded in the size of a glyph
 * (bounded_smooth.cpp). No Type 1, bitmap-font or compressed-font
 * drivers: the window reads TrueType and OpenType files and collections
 * only. */

FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Driver_ClassRec, cff_driver_class )
FT_USE_MODULE( FT_Module_Class, psaux_module_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, pshinter_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, velmora_bounded_smooth_renderer_class )
