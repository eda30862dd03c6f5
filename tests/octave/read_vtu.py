"""Reads VTK XML files back with VTK itself, for tests/octave/test_write_vtk.m.

    python3 read_vtu.py grid.vtu           one unstructured grid
    python3 read_vtu.py --pvd series.pvd   a collection and every file it lists

Prints JSON on stdout; the numbers of the arrays come as texts of numbers
separated by spaces, each of them read back exactly. A grid is an object
with npoints, points (x, y, z of every point, flat), ncells, types (VTK
cell type per cell, a JSON list), offsets and
connectivity (as VTK holds them, 0-based), length and area (the size of
every cell as VTK measures it from its nodes in VTK's order:
vtkCellSizeFilter), point_data (name: {components, type, values (flat)}),
the names of the active vectors and scalars, and field_data (name:
values). A collection is {"timesteps": [...], "files":
[...], "grids": [...]}. Any error or warning that VTK reports while reading
ends the script with status 1 and the message on stderr.
"""
import json
import os
import sys
import xml.etree.ElementTree as ElementTree

from vtkmodules.vtkCommonCore import vtkOutputWindow, vtkStringOutputWindow
from vtkmodules.vtkFiltersVerdict import vtkCellSizeFilter
from vtkmodules.vtkIOXML import vtkXMLUnstructuredGridReader

MESSAGES = vtkStringOutputWindow()
vtkOutputWindow.SetInstance(MESSAGES)


def fail(text):
    sys.stderr.write("read_vtu.py: %s\n" % text)
    sys.exit(1)


def values(array):
    """The values of a VTK array as one text of numbers in the shortest form
    that reads back as the same double (repr): some JSON readers round
    numbers that a text leaves alone."""
    n = array.GetNumberOfTuples() * array.GetNumberOfComponents()
    return " ".join(repr(float(array.GetValue(i))) for i in range(n))


def read_grid(name):
    if not os.path.isfile(name):
        fail("no file %s" % name)
    reader = vtkXMLUnstructuredGridReader()
    reader.SetFileName(name)
    reader.Update()
    text = MESSAGES.GetOutput()
    if text.strip():
        fail("VTK reported reading %s:\n%s" % (name, text))
    grid = reader.GetOutput()
    points = grid.GetPoints()
    coords = ""
    if points is not None:
        coords = values(points.GetData())
    cells = grid.GetCells()
    offsets = values(cells.GetOffsetsArray()) if cells is not None else ""
    connectivity = values(cells.GetConnectivityArray()) if cells is not None else ""
    types = [grid.GetCellType(i) for i in range(grid.GetNumberOfCells())]
    point_data = {}
    pd = grid.GetPointData()
    for i in range(pd.GetNumberOfArrays()):
        a = pd.GetArray(i)
        point_data[a.GetName()] = {"components": a.GetNumberOfComponents(),
                                   "type": a.GetDataTypeAsString(),
                                   "values": values(a)}
    field_data = {}
    fd = grid.GetFieldData()
    for i in range(fd.GetNumberOfArrays()):
        a = fd.GetArray(i)
        field_data[a.GetName()] = values(a)
    sizes = vtkCellSizeFilter()
    sizes.SetInputData(grid)
    sizes.Update()
    measured = sizes.GetOutput().GetCellData()
    vectors = pd.GetVectors()
    scalars = pd.GetScalars()
    return {"npoints": grid.GetNumberOfPoints(), "points": coords,
            "ncells": grid.GetNumberOfCells(), "types": types,
            "offsets": offsets, "connectivity": connectivity,
            "length": values(measured.GetArray("Length")),
            "area": values(measured.GetArray("Area")),
            "point_data": point_data, "field_data": field_data,
            "active_vectors": vectors.GetName() if vectors is not None else "",
            "active_scalars": scalars.GetName() if scalars is not None else ""}


def read_collection(name):
    try:
        root = ElementTree.parse(name).getroot()
    except (OSError, ElementTree.ParseError) as err:
        fail("cannot parse %s: %s" % (name, err))
    if root.tag != "VTKFile" or root.get("type") != "Collection":
        fail("%s is no VTKFile of type Collection" % name)
    folder = os.path.dirname(name)
    steps, files, grids = [], [], []
    for entry in root.iter("DataSet"):
        steps.append(float(entry.get("timestep")))
        files.append(entry.get("file"))
        grids.append(read_grid(os.path.join(folder, entry.get("file"))))
    return {"timesteps": steps, "files": files, "grids": grids}


def main(argv):
    if len(argv) == 3 and argv[1] == "--pvd":
        result = read_collection(argv[2])
    elif len(argv) == 2:
        result = read_grid(argv[1])
    else:
        fail("usage: read_vtu.py file.vtu | --pvd file.pvd")
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main(sys.argv)
