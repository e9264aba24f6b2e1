# The one table of the folders' layers. Read by the include-direction check
# (check_layers.cmake) and by the picture of the layers (layers_graph.cmake).
#
# The one table of allowed directions, bottom first. A folder may include
# from every folder listed before it. The core controls that use the grid
# live in shared/controls, above shared/grid.
set(layers
  shared/core/base        # exceptions, constants, session values
  shared/core/text        # text, numbers, display formats, identifiers, compression
  shared/core/dataset     # the data-set model
  shared/core/services    # messages and error boxes, log, host database, locks, binder, files
  shared/core/xml         # ordered XML nodes, data sets as XML
  shared/core/languages   # formula and string-function languages, length of service, dates by formula
  shared/core/ui          # dialogs, small controls, progress, the data-set item model
  shared/core/store       # form-state store, dock panel
  shared/core/print       # the page layer and its preview
  shared/grid             # the data grids and their dialogs
  shared/controls         # core controls that use the grid (choices, refresh, viewer)
  shared/core             # the umbrella header GlobalU.h
  shared/nomenclature
  shared/shell
  print/services          # Lumeno: run parameters, text templates, template-function calls
  print/elements          # Lumeno: the elements' XML texts, one plain class each (engine and designer share them)
  print/engine            # Lumeno: the print-description engine
  print/xsl-worker        # HarvaneXsl: the program that runs the engine's stylesheet transformations
  print/designer          # Lumeno: the print-description designer and its dialogs
  dataset/operations      # Gravik: the dataset operations and their settings dialogs
  dataset/reports         # Wenlo: the dataset reports (binds Gravik by name, never links it)
  legacy                  # the older component library
  reports/definitions     # Vaziruv: call context, definition tables, Tunes, helpers
  reports/model
  reports/run
  reports/output
  reports/blanks
  reports/payslips
  reports/editor
  reports/entry           # Vaziruv's exports
  utilities/catalogue     # Fiddor: the operators' report catalogue
  utilities/commands      # Zastra: the external commands list
  main                    # the main program
)
